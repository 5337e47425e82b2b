#include "kitform.h"

extern const KitForm kKitFormPal;
extern const KitForm kKitFormStr;
extern const KitForm kKitFormIni;
extern const KitForm kKitFormXml;
extern const KitForm kKitFormTone;
extern const KitForm kKitFormDlg;

// Every form the kit knows, by source ending.
static const KitForm* const kForms[] = {
    &kKitFormPal,
    &kKitFormStr,
    &kKitFormIni,
    &kKitFormXml,
    &kKitFormTone,
    &kKitFormDlg,
    nullptr,
};

const KitForm* KitFindForm(const std::string& ending) {
  for (const KitForm* f : kForms)
    if (f && ending == f->ending) return f;
  return nullptr;
}

int32_t KitFormCount() { return static_cast<int32_t>(sizeof kForms / sizeof kForms[0]) - 1; }

const KitForm* KitFormAt(int32_t index) { return index >= 0 && index < KitFormCount() ? kForms[index] : nullptr; }
