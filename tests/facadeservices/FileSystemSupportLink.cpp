// This program shares the test file systems of the file system tests.
#include "tests/filesystem/FileSystemTestSupport.cpp"
