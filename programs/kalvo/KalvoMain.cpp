#include "programs/kalvo/KalvoMain.h"

#include "platform/runtime/CommandLine.h"

namespace {

ui::FormParams MainFormParams() {
    ui::FormParams p;
    p.className = THauptForm::kClassName;
    p.caption = L"Configure backup schedules";
    p.clientWidth = 640;
    p.clientHeight = 480;
    return p;
}

}  // namespace

THauptForm::THauptForm() : ui::Form(MainFormParams()) { Planner.Init(rtl::ProgramArguments()); }

THauptForm::~THauptForm() = default;
