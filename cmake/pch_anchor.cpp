// Compiles the shared precompiled headers once; holds no code.
