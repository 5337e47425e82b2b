// Writes XML seeds for fuzz_datagroups: groups of every command, nested
// groups, cycles (direct and through others), a group named many times, a
// wide group name and a chain deeper than groups may nest.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Joins strings into XML: Cmd makes one command element, Group wraps commands in an element named
// after the group, and Groups puts the load and unload groups into a whole document. Nothing is
// escaped on the way, so names and values must already be valid XML text; the wide names are
// therefore given as character references. main pairs each text with a name and writes it to a
// file of that name.
std::string Groups(const std::string& load, const std::string& unload) {
  return "<?xml version=\"1.0\"?>\n<XmlDataRoot><DataGroups>\n<LoadData>" + load + "</LoadData>\n<UnloadData>" +
         unload + "</UnloadData>\n</DataGroups></XmlDataRoot>\n";
}

std::string Group(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }
std::string Cmd(const std::string& command, const std::string& value) {
  return "<" + command + ">" + value + "</" + command + ">";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  std::string chain;
  // G0 to G259 each name the next group twice, so the paths double at each step: G0 reaches G1 by
  // two paths and G2 by four. G259 names G260, which is not defined.
  for (int i = 0; i < 260; ++i) {
    const std::string next = Cmd("LoadDataGroup", "G" + std::to_string(i + 1));
    chain += Group("G" + std::to_string(i), next + next);
  }
  // In "common" the load and unload parts each define their own Common and Nested, and command
  // names differ in case. "missing" names an empty group and one that does not exist.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"common", Groups(Group("Common", Cmd("LoadVrk", "sub/dir/a.vrk") + Cmd("LoadGPL", "Sub/Mixed.GPL") +
                                            Cmd("Note", "x") + Cmd("LoadDataGroup", "Nested") + Cmd("LoadVrk", "../../b.vrk")) +
                            Group("Nested", Cmd("loadgpl", "mixed.gpl") + Cmd("LOADVRK", "c.VRX")),
                        Group("Common", Cmd("LoadVrk", "A.VRK") + Cmd("LoadDataGroup", "Nested")) +
                            Group("Nested", Cmd("LoadVrk", "c.vrx")))},
      {"cycle", Groups(Group("A", Cmd("LoadDataGroup", "B") + Cmd("LoadVrk", "a.vrk")) +
                           Group("B", Cmd("LoadDataGroup", "A")) + Group("Self", Cmd("LoadDataGroup", "Self")),
                       Group("A", Cmd("LoadDataGroup", "B")) + Group("B", Cmd("LoadDataGroup", "A")))},
      {"wide", Groups(Group("W", Cmd("LoadDataGroup", "&#x4E2D;") + Cmd("LoadVrk", "&#x4E2D;.vrk") +
                                     Cmd("LoadGPL", "&#x263A;.gpl")),
                      Group("W", Cmd("LoadDataGroup", "&#x4E2D;")))},
      {"chain", Groups(chain, "")},
      {"missing", Groups(Group("M", Cmd("LoadDataGroup", "") + Cmd("LoadDataGroup", "Nowhere")), "")},
  };
  for (const auto& [name, text] : seeds) std::ofstream(std::string(argv[1]) + "/" + name + ".xml", std::ios::binary) << text;
  return 0;
}
