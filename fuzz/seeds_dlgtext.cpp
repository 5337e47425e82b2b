// Writes seeds for fuzz_dlgtext: the text of the sample dialog with one
// item of every kind, as the dialog writer makes it, and a few cut and
// altered forms of it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "dlgtext_sample.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  std::ostringstream bytes;
  {
    auto d = ZVTestTextSampleDialog(ZVMakeID("tfnt"), 100);
    obstream out(bytes);
    d->SerializeToText(out);
  }
  const std::string sample = bytes.str();
  Write(folder + "/sample", sample);
  Write(folder + "/cut", sample.substr(0, sample.size() / 2));
  Write(folder + "/header_only", sample.substr(0, sample.find("END\r\n") + 5));
  std::string lf;
  for (char c : sample)
    if (c != '\r') lf += c;
  Write(folder + "/lf", lf);
  Write(folder + "/dialog_in_items", "DIALOG\r\nEND\r\nBUTTON\r\nEND\r\nDIALOG\r\nEND\r\n");
  Write(folder + "/keys_ids",
        "DIALOG\nRECT -1, -1, 300, 200\nEND\nBUTTON\n KEY , \n KEY_GERMAN F1 + ALT\n ID name = 42\nEND\n"
        "LIST\n ID IDC_OK\n ENTRY_START\n TEXT \"\" HELPTEXT \"h\\001\" ART_ID '1AB' ENTRY_END\nEND\n");
  return 0;
}
