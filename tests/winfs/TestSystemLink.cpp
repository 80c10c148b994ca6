// This program uses the test system facade as its getSystem singleton.
#include "tests/support/CTestSystem.cpp"
