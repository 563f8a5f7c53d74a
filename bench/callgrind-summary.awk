# Splits one callgrind dump (written with --compress-strings=no --compress-pos=no) into the
# plugin's own code, the C and C++ runtime it calls, and the GL driver it calls, per frame.
#   awk -v plugin=OrvoGold.so -v frames=N -v prefix=NAME -v sites=FILE -f callgrind-summary.awk DUMP
# Prints "NAME.key value" lines, and writes to FILE the GL calls per frame by entry point: the
# name is read from the source line of each call site (debug information gives file and line),
# and "@alloc FILE calls" for the plugin's source files that call into the runtime's allocating
# functions (operator new, malloc, string and vector growth). switch_checks counts the 3-second
# checks of the diagnostics' switches that fell inside the collected frames.

function objectKind(ob) {
    if (index(ob, plugin)) return "plugin"
    if (ob ~ /\/(libc|libm|libstdc\+\+|libgcc_s|ld-linux[^\/]*)\.so/) return "runtime"
    return "driver"
}

BEGIN { ob = ""; file = ""; cob = ""; pendingCalls = 0 }

/^ob=/ { ob = substr($0, 4); next }
/^fl=/ { fl = substr($0, 4); file = fl; next }
/^(fi|fe)=/ { file = substr($0, 4); next }
/^fn=/ { fn = substr($0, 4); file = fl; next }
/^cob=/ { cob = substr($0, 5); next }
/^cfi=|^cfl=/ { next }
/^cfn=/ { cfn = substr($0, 5); next }
/^calls=/ {
    split(substr($0, 7), c, " ")
    pendingCalls = c[1]
    if (cob == "") cob = ob
    next
}
/^[0-9]/ {
    line = $1; cost = $2 + 0
    if (pendingCalls > 0) {
        # The inclusive cost of the calls just announced, at this line of the caller.
        callerKind = objectKind(ob); calleeKind = objectKind(cob)
        if (cfn ~ /PerfLog::checkSwitch\(/) switchChecks += pendingCalls
        if (callerKind == "plugin" && calleeKind == "runtime") {
            runtimeIr += cost
            if (cfn ~ /^(malloc|calloc|realloc)$/) allocations += pendingCalls
            if (cfn ~ /^(malloc|calloc|realloc)$|^operator new|::(_M_create|_M_mutate|_M_append|_M_replace|_M_construct|_M_assign|_M_realloc_insert|reserve)\(/)
                allocatingCalls[fl] += pendingCalls
        } else if (callerKind == "plugin" && calleeKind == "driver") {
            driverIr += cost
            glCalls += pendingCalls
            siteCalls[file SUBSEP line] += pendingCalls
        } else if (callerKind == "runtime" && cfn ~ /^(malloc|calloc|realloc)$/ && ob ~ /libstdc\+\+/) {
            allocations += pendingCalls
        }
        pendingCalls = 0; cob = ""; cfn = ""
        next
    }
    if (objectKind(ob) == "plugin") pluginIr += cost
    next
}

# The first GL entry point named on a line of a source file, or "?".
function glNameAt(path, wanted,    text, n, found) {
    found = "?"
    n = 0
    while ((getline text < path) > 0) {
        if (++n < wanted) continue
        if (match(text, /(^|[^A-Za-z0-9_])e?gl[A-Z][A-Za-z0-9]*/)) {
            found = substr(text, RSTART, RLENGTH)
            sub(/^[^A-Za-z]/, "", found)
        }
        break
    }
    close(path)
    return found
}

END {
    if (frames < 1) frames = 1
    for (site in siteCalls) {
        split(site, at, SUBSEP)
        byName[glNameAt(at[1], at[2] + 0)] += siteCalls[site]
    }
    if (sites != "") {
        for (name in byName) printf "%s %.1f\n", name, byName[name] / frames > sites
        for (path in allocatingCalls) printf "@alloc %s %.2f\n", path, allocatingCalls[path] / frames > sites
    }
    printf "%s.plugin_ir %.0f\n", prefix, pluginIr / frames
    printf "%s.runtime_ir %.0f\n", prefix, runtimeIr / frames
    printf "%s.driver_ir %.0f\n", prefix, driverIr / frames
    printf "%s.gl_calls %.1f\n", prefix, glCalls / frames
    printf "%s.heap_allocations %.2f\n", prefix, allocations / frames
    printf "%s.switch_checks %.0f\n", prefix, switchChecks
    printf "%s.frames %d\n", prefix, frames
}
