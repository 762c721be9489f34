// guess: the one program of this tree that both list.
