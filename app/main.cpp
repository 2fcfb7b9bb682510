// talvo: the program entry.
#include <cstdio>

int main() {
  std::puts("talvo: not built yet");
  return 0;
}
