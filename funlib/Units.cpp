#include "funlib/Units.h"

namespace funlib {

void InitializeUnits() {}
void FinalizeUnits() {}

}  // namespace funlib
