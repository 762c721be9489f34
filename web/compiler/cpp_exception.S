# cpp_exception: the tag that every C++ exception is thrown with in WebAssembly's
# exception handling (the compiler's throws and the ABI library's refer to it).
.globl __cpp_exception
.tagtype __cpp_exception i32
__cpp_exception:
