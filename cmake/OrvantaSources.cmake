# Sources are gathered per folder so that a new file needs no edit of the build files.
function(orvanta_glob_sources out_var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.cc ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# The standard headers most units include (the engine's headers alone pull in most of them):
# parsed once per target instead of once per unit. Only the standard library: a change to one of
# our own headers still rebuilds just the units that include it.
set(ORVANTA_STD_PCH
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstring> <deque> <functional> <list> <map>
  <memory> <mutex> <set> <string> <string_view> <unordered_map> <unordered_set> <utility> <vector>)
