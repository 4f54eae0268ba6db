# bash completion for qdl
