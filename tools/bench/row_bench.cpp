#include "bench/bench.h"
namespace bench { void RowSection() {} }
