#include "kitform.h"

// Every form the kit knows, by source ending.
static const KitForm* const kForms[] = {
    nullptr,
};

const KitForm* KitFindForm(const std::string& ending) {
  for (const KitForm* f : kForms)
    if (f && ending == f->ending) return f;
  return nullptr;
}
