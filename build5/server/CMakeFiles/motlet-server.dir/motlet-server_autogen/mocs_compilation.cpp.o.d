server/CMakeFiles/motlet-server.dir/motlet-server_autogen/mocs_compilation.cpp.o: \
 /work/w1/build5/server/motlet-server_autogen/mocs_compilation.cpp \
 /usr/include/stdc-predef.h
