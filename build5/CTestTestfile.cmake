# CMake generated Testfile for 
# Source directory: /work/w1
# Build directory: /work/w1/build5
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("common")
subdirs("server")
subdirs("clients")
subdirs("bench")
subdirs("tests")
