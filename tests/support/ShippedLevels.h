#pragma once

namespace haul_test {

// Levels 1..N, one for each distinct level file of the shipped build list (it names each level file
// once, in order, before the scenes that replay them); at least 1.
int ShippedLevelCount();

}  // namespace haul_test
