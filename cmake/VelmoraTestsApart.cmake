# Test files that compile alone rather than in their unity group (see
# velmora_test_unity_groups): each gives a file-local name a meaning another
# file of its group gives it too. Renaming the name takes a file off the list.
set(VELMORA_TESTS_APART
  # Key, which another file of its group also declares beside animvalues_test::Key
  Engine/GameEngine/animvalues/tests/sampling/KeyframeSamplingTest.cpp
  # kPi, as in Matrix4Test.cpp
  Engine/GameEngine/core/tests/math/PackedValuesTest.cpp
  # GeneratedDir(), which the zip and the archive test data both declare
  Engine/GameEngine/filesys/tests/KVArchiveGlobalsTest.cpp
  Engine/GameEngine/filesys/tests/KVArchiveParallelReadTest.cpp
  # Bytes, as in ContainerSerializeTest.cpp
  Engine/GameEngine/meta/tests/MetaStreamTest.cpp
  Engine/GameEngine/meta/tests/MetaValueHolderTest.cpp
  # Answering<>, whose check of its function argument is no constant beside its group
  Engine/GameEngine/meta/tests/MetaOperationTest.cpp
  # kA, kB, kC and kK
  Engine/GameEngine/propertyset/tests/PropertySetKeysTest.cpp
  # Box and gBoxes, as in RunTest.cpp
  Engine/GameEngine/shell/tests/startup/StartupTest.cpp
  # kVolumeMusic, as in PreferencesSaveTest.cpp
  Engine/GameEngine/shell/tests/prefs/PreferencesLoadTest.cpp)
