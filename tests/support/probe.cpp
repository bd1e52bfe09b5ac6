// A program the process tests start: it writes its working directory and then each of its
// arguments after the first, one per line, to the file its first argument names. The file
// appears complete (written aside, then renamed).
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#define getcwd _getcwd
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string out = argv[1], part = out + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return 3;
  char cwd[4096];
  std::fprintf(f, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 2; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  std::remove(out.c_str());
  return std::rename(part.c_str(), out.c_str()) == 0 ? 0 : 4;
}
