#include "kitform.h"

extern const KitForm kKitFormPal;
extern const KitForm kKitFormStr;
extern const KitForm kKitFormIni;
extern const KitForm kKitFormXml;
extern const KitForm kKitFormShape;
extern const KitForm kKitFormImage;
extern const KitForm kKitFormGlyphs;

// Every form the kit knows, by source ending.
static const KitForm* const kForms[] = {
    &kKitFormPal,
    &kKitFormStr,
    &kKitFormIni,
    &kKitFormXml,
    nullptr,
    &kKitFormShape,
    &kKitFormImage,
    &kKitFormGlyphs,
};

const KitForm* KitFindForm(const std::string& ending) {
  for (const KitForm* f : kForms)
    if (f && ending == f->ending) return f;
  return nullptr;
}
