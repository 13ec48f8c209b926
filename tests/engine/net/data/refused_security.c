/* A library under the security module's name that exports none of the functions the engine
   binds, so that a program finding it first must refuse it. */
int qd_refused_security_marker = 1;
