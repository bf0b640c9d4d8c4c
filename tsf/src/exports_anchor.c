/* The library's own object: every export comes from the kiv_capi archive,
   linked in whole. */
#include "core/src/capi/kiv.h"
