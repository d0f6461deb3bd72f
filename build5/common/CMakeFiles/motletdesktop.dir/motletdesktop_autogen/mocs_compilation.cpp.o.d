common/CMakeFiles/motletdesktop.dir/motletdesktop_autogen/mocs_compilation.cpp.o: \
 /work/w1/build5/common/motletdesktop_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
