// A library that the tests' stand-in video module links and that no search path holds, as
// FFmpeg's are not there when the package's Recommends were left out.
int TarvelGoneLibraryValue() {
  return 1;
}
