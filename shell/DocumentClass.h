#pragma once

#include "optimizer/Main.h"

// The document object: a Main whose stage is the application's stage, even before it stands
// on the display list.
class DocumentClass : public Main {
public:
    DocumentClass();

    pav::StagePtr get_stage() const override;
};
