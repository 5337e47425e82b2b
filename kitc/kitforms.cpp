#include "kitform.h"

extern const KitForm kKitFormPal;
extern const KitForm kKitFormStr;
extern const KitForm kKitFormIni;
extern const KitForm kKitFormXml;
extern const KitForm kKitFormShape;
extern const KitForm kKitFormImage;
extern const KitForm kKitFormGlyphs;
extern const KitForm kKitFormTone;
extern const KitForm kKitFormDlg;
extern const KitForm kKitFormGpla;
extern const KitForm kKitFormDesc;
extern const KitForm kKitFormQuest;
extern const KitForm kKitFormConstants;
extern const KitForm kKitFormDeps;

// Every form the kit knows, by source ending.
static const KitForm* const kForms[] = {
    &kKitFormPal,
    &kKitFormStr,
    &kKitFormIni,
    &kKitFormXml,
    &kKitFormShape,
    &kKitFormImage,
    &kKitFormGlyphs,
    &kKitFormTone,
    &kKitFormDlg,
    &kKitFormGpla,
    &kKitFormDesc,
    &kKitFormQuest,
    &kKitFormConstants,
    &kKitFormDeps,
    nullptr,
};

const KitForm* KitFindForm(const std::string& ending) {
  for (const KitForm* f : kForms)
    if (f && ending == f->ending) return f;
  return nullptr;
}

// Positions count the forms only: a null anywhere in the table is passed
// over, so the table's order may change without losing a form.
int32_t KitFormCount() {
  int32_t n = 0;
  for (const KitForm* f : kForms) n += f ? 1 : 0;
  return n;
}

const KitForm* KitFormAt(int32_t index) {
  for (const KitForm* f : kForms)
    if (f && index-- == 0) return f;
  return nullptr;
}
