# Lays the installation's docs directory out from data/docs (the readme and
# the user guide that the documentation self tests look for).
#
#   cmake -DSRC=<data/docs> -DDEST=<version directory>/docs -P copy_docs.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${DEST})
file(COPY ${SRC}/ DESTINATION ${DEST})
