# Compiler-cache settings of every build script, sourced from the repository root: objects
# are shared between checkouts of the same sources (paths taken relative to the root), and
# the precompiled headers keep the cache usable.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
