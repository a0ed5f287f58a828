/*
 * Hands Main a stage getter reading Lib::current, which get_stage also returns.
 */
#include "shell/DocumentClass.h"

#include "platform/app/Lib.h"

namespace {
pav::StagePtr applicationStage()
{
    return pav::Lib::current()->stage();
}
} // namespace

DocumentClass::DocumentClass() : Main(&applicationStage)
{
}

pav::StagePtr DocumentClass::get_stage() const
{
    return applicationStage();
}
