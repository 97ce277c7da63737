/*
 * Starts and finalises the utility units in opposite orders, with the failure reporter installed
 * last and removed first.
 */
#include "funlib/Units.h"

#include "funlib/Acl.h"
#include "funlib/Paths.h"
#include "platform/Platform.h"

namespace funlib {

void InitializeUnits() {
  acl::Initialize();
  InitializePaths();
  platform::Services().reportFailure = acl::ReportFailure;
}

void FinalizeUnits() {
  platform::Services().reportFailure = nullptr;
  FinalizePaths();
  acl::Finalize();
}

}  // namespace funlib
