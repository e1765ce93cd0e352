# Sourced by the benchmarks after $top is set: the processors a comparison runs on, the
# programs measured on one and the simulator on another, so that the scheduler moving them
# about a shared machine does not decide the ratio (unpinned, one set of runs gave ratios from
# 0.78 to 2.06). Under Wine the wineserver, which serves both sides, goes on a third. By
# default they are the least busy processors over a second's look; OSVANE_BENCH_CPUS="TOOL
# SIMULATOR [SERVER]" names them. Prefix a command with "${on_tool[@]}", "${on_sim[@]}" or
# "${on_server[@]}".
if [ -n "${OSVANE_BENCH_CPUS:-}" ]; then
  read -r tool_cpu sim_cpu server_cpu <<<"$OSVANE_BENCH_CPUS"
else
  read -r tool_cpu sim_cpu server_cpu < <(python3 "$top/bench/report.py" --idle-cpus 3)
fi
server_cpu=${server_cpu:-$sim_cpu}
on_tool=(taskset -c "$tool_cpu")
on_sim=(taskset -c "$sim_cpu")
on_server=(taskset -c "$server_cpu")
export OSVANE_BENCH_PINNING="the programs measured on processor $tool_cpu, the simulator on $sim_cpu (taskset -c)"
export OSVANE_BENCH_CPUS="$tool_cpu $sim_cpu $server_cpu"  # a benchmark that runs another keeps them

# on_sim_side FUNCTION ARGS...: a shell function (start_simulator, say) on the simulator's
# processor: the shell moves there for the call, and what it starts in the background stays.
everywhere=$(taskset -pc $$ | sed 's/.*: //')
on_sim_side() {
  taskset -pc "$sim_cpu" $$ >/dev/null
  "$@"
  taskset -pc "$everywhere" $$ >/dev/null
}
