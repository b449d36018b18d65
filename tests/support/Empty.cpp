// Lets a test program be declared before its facilities add their test files.
