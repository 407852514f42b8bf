// The system's loader as a test's oracle: loads the module named on the
// command line as the plug-in hosts do (RTLD_NOW | RTLD_LOCAL) and leaves at
// once, without running the module's exit code. Exit status 0: loaded; 2:
// refused, with the loader's text on the standard output; anything else
// (a signal, or a sanitizer's report of one) is the loader crashing.
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
  if (argc != 2)
    return 64;
  if (dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) == nullptr)
  {
    const char* text = dlerror();
    printf("%s\n", text != nullptr ? text : "refused");
    fflush(stdout);
    _exit(2);
  }
  _exit(0);
}
