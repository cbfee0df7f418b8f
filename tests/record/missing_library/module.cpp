// A stand-in for the video module that links a library the loader can't find (gone.cpp).
int TarvelGoneLibraryValue();

extern "C" int tarvel_create_video_encoder() {
  return TarvelGoneLibraryValue();
}
