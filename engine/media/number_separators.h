// The list and decimal separators used in format descriptions, from the user's locale.
#pragma once

namespace velmor::media {

struct NumberSeparators {
    char list = ',';
    char decimal = '.';
};

// The decimal separator of the user's numeric locale (LC_ALL / LC_NUMERIC / LANG). The locale
// has no list separator: it is ';' where the decimal separator is a comma, else ','. When the
// locale cannot be read the last values read (at first "," and ".") are kept.
NumberSeparators userNumberSeparators();

}  // namespace velmor::media
