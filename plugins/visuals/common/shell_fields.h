// A visual's settings as the shell's view shows them: one text field per
// setting, in a fixed order, named and labelled from two tables.
#pragma once

#include <string>
#include <vector>

#include "vxshell/Visual.h"

namespace visuals {

// Appends one field per text, named names[i] and labelled labels[i].
template <size_t N>
void AddTextFields(std::vector<vxshell::Field>& fields, const char* const (&names)[N],
                   const char* const (&labels)[N], const std::vector<std::string>& texts) {
    for (size_t i = 0; i < N && i < texts.size(); i++)
        fields.push_back({names[i], labels[i], texts[i]});
}

// The texts typed into the fields, in their order.
inline std::vector<std::string> TextsOf(const std::vector<vxshell::Field>& fields) {
    std::vector<std::string> texts;
    for (const vxshell::Field& field : fields)
        texts.push_back(field.value);
    return texts;
}

} // namespace visuals
