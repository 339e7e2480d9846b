#pragma once
// Trigger objects of the double. Internal to tests/doubles.
#include "tests/doubles/FakeTaskData.h"

namespace fake::detail {

ITrigger* NewTriggerObject(std::shared_ptr<TriggerData> data);
ITriggerCollection* NewTriggerCollection(std::shared_ptr<DefinitionData> data);

}  // namespace fake::detail
