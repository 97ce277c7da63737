#include "funlib/Units.h"

#include "funlib/Acl.h"
#include "funlib/Paths.h"

namespace funlib {

void InitializeUnits() {
  acl::Initialize();
  InitializePaths();
}

void FinalizeUnits() {
  FinalizePaths();
  acl::Finalize();
}

}  // namespace funlib
