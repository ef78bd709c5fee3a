/*
 * Supplies one shared do-nothing sink, a static constructed on first use.
 */
#include "ViewRefresher.h"

namespace vardex {

ViewRefresher& noViewRefresher() {
    static ViewRefresher none;
    return none;
}

} // namespace vardex
