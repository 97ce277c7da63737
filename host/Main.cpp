// The executable's entry: the platform the build linked, the utility units' start-up, then the
// program block.
#include "forms/Application.h"
#include "funlib/Units.h"
#include "host/Program.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  auto os = platform::CreatePlatform(argc, argv);
  platform::Install(os.get());
  funlib::InitializeUnits();
  int status = 0;
  {
    forms::TApplication application;
    status = host::RunProgram(application);
  }
  funlib::FinalizeUnits();
  platform::Install(nullptr);
  return status;
}
