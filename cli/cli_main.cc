#include <cstdio>

int main() {
  std::fputs("scrivlet-cli: not built yet\n", stderr);
  return 1;
}
