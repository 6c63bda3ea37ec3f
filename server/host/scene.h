// Scene lines of kythost scripts. A line "@word arguments" sets the scene for the calls on the
// lines after it, until a later line of the same word changes it or clears it ("@word none"
// where the word has a setting to clear). Each word is one row of the table in scene.cpp: its
// name, its handler and its usage; each schema fixture is one row of the fixture table there.
#pragma once

#include "host.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kythost {

class Parser;

// What the scene words have set; the script applies it to every call.
struct Scene {
  struct Target {
    uint16_t family = KYT_SYSTEM_FAMILY;
    uint16_t classNumber = 0;
    DecimalTypeInfo type{};  // {'A', precision / 2 + 1, precision, scale} where one is given
  };
  std::optional<Target> target;          // none: each call takes its target from its receiver
  std::optional<int32_t> areaCapacity;   // each call gets a caller's result area of this size
  std::vector<InjectedFault> faults;     // armed within each call
};

// What a scene word's handler works on: the scene, the host, the script's variables, and the
// rest of its line.
struct SceneLine {
  Scene &scene;
  Host &host;
  std::map<std::string, ValueCell> &variables;
  Parser &args;
};

struct SceneWord {
  std::string_view word;          // as written after '@'
  void (*set)(SceneLine &line);   // reads its arguments; throws std::invalid_argument (bad())
  std::string_view usage;         // shown after the reason of a bad line
};

// A named schema fixture: builds its classes and objects in the stand-in's world, and may keep
// some of them as variables for the lines after it.
struct Fixture {
  std::string_view name;
  void (*load)(Host &host, std::map<std::string, ValueCell> &variables);
};

// The words of the session, the settings, the workspaces and the long transactions
// (scene_system.cpp).
void setSession(SceneLine &line);
void setSetting(SceneLine &line);
void setWorkspace(SceneLine &line);
void setLongTransaction(SceneLine &line);
// A Version of an object of the schema model, kept as a variable (scene_system.cpp).
void setVersion(SceneLine &line);

std::span<const SceneWord> sceneWords();
std::span<const Fixture> fixtures();

// One scene line, its arguments in line.args after the '@'. Throws std::invalid_argument with the
// reason and the word's usage for a bad line.
void runScene(SceneLine &line);

// The class number of a catalogue class word (INTEGER 133, COMPOSITE 4 ...), 0 for a class with
// no instances.
int classNumberOfWord(std::string_view classWord);

}  // namespace kythost
