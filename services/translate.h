// Translation of user-visible texts through the dictionary of the chosen language.
#pragma once
#include <functional>
#include <string>

// Translates one text; without a dictionary the text comes back unchanged.
std::string Translate(const std::string& Text);
// The dictionary installs its lookup here.
void SetTranslator(std::function<std::string(const std::string&)> Translator);
// Removes the "&" accelerator marks ("&&" stays as one "&").
std::string RemoveAccelerators(const std::string& Text);
