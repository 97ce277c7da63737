#pragma once

namespace funlib {
// The start-up of the utility units, before the program block: the environment probe first, then
// the path unit. Nothing is written to disk here. The finalisation empties what they computed.
void InitializeUnits();
void FinalizeUnits();
}  // namespace funlib
