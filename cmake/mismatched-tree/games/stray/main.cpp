// stray: a folder that the catalogue does not list.
