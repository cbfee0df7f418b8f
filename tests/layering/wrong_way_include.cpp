// A source of the layer a layering test names, including the one header (PROBE_HEADER) that the
// layer's place in the tree keeps from it. It must fail to compile for want of that header.
#define TARVEL_PROBE_STRING(x) #x
#define TARVEL_PROBE_HEADER(x) TARVEL_PROBE_STRING(x)
#include TARVEL_PROBE_HEADER(PROBE_HEADER)

int LayeringProbe() {
  return 0;
}
