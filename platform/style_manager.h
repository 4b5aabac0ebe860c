#pragma once
#include <QString>

namespace plat {

// Application-wide looks shipped as ":/styles/<name>.qss" resources.
// A style sheet's first line may carry palette colours:
//   /* palette: window=#333333 base=#191919 text=#ffffff highlight=#4d4d4d */
class StyleManager {
public:
    // Selects a style; when it cannot be set, says so (when asked) and keeps the current look.
    static bool TrySetStyle(const QString& name, bool showErrorDialog = true);
};

} // namespace plat
