// standard_headers: the object that the web build's precompiled standard
// headers are made with (see cmake/web.cmake); it holds no code of its own.
