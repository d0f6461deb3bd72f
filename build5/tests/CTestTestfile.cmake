# CMake generated Testfile for 
# Source directory: /work/w1/tests
# Build directory: /work/w1/build5/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test(tst_testwarnings "/work/w1/build5/tests/tst_testwarnings")
set_tests_properties(tst_testwarnings PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;45;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_deliverylog "/work/w1/build5/tests/tst_deliverylog")
set_tests_properties(tst_deliverylog PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;46;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_descriptorbudget "/work/w1/build5/tests/tst_descriptorbudget")
set_tests_properties(tst_descriptorbudget PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;47;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_listener "/work/w1/build5/tests/tst_listener")
set_tests_properties(tst_listener PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;48;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_server "/work/w1/build5/tests/tst_server")
set_tests_properties(tst_server PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;49;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_robustness "/work/w1/build5/tests/tst_robustness")
set_tests_properties(tst_robustness PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;50;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_client "/work/w1/build5/tests/tst_client")
set_tests_properties(tst_client PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;51;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_clientwindow "/work/w1/build5/tests/tst_clientwindow")
set_tests_properties(tst_clientwindow PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;52;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_motletserver "/work/w1/build5/tests/tst_motletserver")
set_tests_properties(tst_motletserver PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;54;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(tst_motletclient "/work/w1/build5/tests/tst_motletclient")
set_tests_properties(tst_motletclient PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;32;add_test;/work/w1/tests/CMakeLists.txt;57;motlet_add_test;/work/w1/tests/CMakeLists.txt;0;")
add_test(install "bash" "/work/w1/tests/install_test.sh" "/work/w1/build5")
set_tests_properties(install PROPERTIES  _BACKTRACE_TRIPLES "/work/w1/tests/CMakeLists.txt;60;add_test;/work/w1/tests/CMakeLists.txt;0;")
