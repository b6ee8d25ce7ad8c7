#include "bench/bench.h"
namespace bench { void ReloadSection(int64_t) {} }
