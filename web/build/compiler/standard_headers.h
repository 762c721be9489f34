// standard_headers: the standard headers that nearly every program includes,
// read once at build time into a precompiled header that every compile uses
// (see web/compiler/build.js). The programs still include them themselves.
#include <iostream>
#include <string>
