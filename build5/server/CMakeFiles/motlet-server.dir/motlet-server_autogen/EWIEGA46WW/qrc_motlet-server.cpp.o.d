server/CMakeFiles/motlet-server.dir/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp.o: \
 /work/w1/build5/server/motlet-server_autogen/EWIEGA46WW/qrc_motlet-server.cpp \
 /usr/include/stdc-predef.h
