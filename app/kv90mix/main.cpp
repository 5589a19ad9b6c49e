#include <cstdio>
int main() { std::puts("kv90mix"); return 0; }
