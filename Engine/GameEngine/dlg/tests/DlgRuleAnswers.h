#pragma once

#include <map>
#include <string>
#include <vector>

#include "dlg/rules/Rule.h"
#include "dlg/seams/DlgServicesSeam.h"

namespace dlg_test {

// The game services as far as rules go, answering per rule name (unnamed
// and unknown rules hold) and noting each action run; installed while the
// object lives.
class RuleAnswers : public DlgServicesSeam {
public:
    RuleAnswers() : mInstalled(this) {}
    bool RuleTestConditions(Rule& rule) override
    {
        const std::string name = rule.mName.ToStdString();
        ++mTests[name];
        const auto found = mHolds.find(name);
        return found == mHolds.end() || found->second;
    }
    void RulePerformActions(Rule& rule) override { mPerformed.push_back("then " + rule.mName.ToStdString()); }
    void RulePerformElseActions(Rule& rule) override { mPerformed.push_back("else " + rule.mName.ToStdString()); }

    std::map<std::string, bool> mHolds;
    std::map<std::string, int> mTests;
    std::vector<std::string> mPerformed;
    ScopedSeam<DlgServicesSeam> mInstalled;
};

} // namespace dlg_test
